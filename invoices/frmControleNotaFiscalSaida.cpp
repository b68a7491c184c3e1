/*
 * Lists a company's outgoing NF-e notes under a filter and runs the operations on the selected
 * one: send, cancel, correct, print, e-mail, delete, or build from a budget. Most operations read
 * the selected row again through LerNota, which also sets m_id_nota_atual for GerarNFe and
 * LancarEstoque, then act on the NF-e component m_nfe and refresh the list. Whatever goes to the
 * authority follows one order: answer first, database record second, printing last, so a failure
 * in a later step never undoes an earlier one. XML files are filed in month folders named from a
 * date, and the same path rules find them again. ImprimirDANFEDeXML stands apart, printing a
 * chosen file with components of its own.
 */
#include "frmControleNotaFiscalSaida.h"

#include "BuscaNotaSaida.h"
#include "frmDetalheNotaSaida.h"
#include "frmLayoutDANFE.h"
#include "ImportarOrcamentoNotaSaida.h"

#include <ApoioFormularios.h>
#include <ConfiguracaoNFeSaida.h>
#include <GerarNFeSaida.h>
#include <OperacoesNotaSaida.h>
#include <Projeto.h>
#include <RegrasNotaSaida.h>
#include <Utilitarios.h>
#include <UtilitariosJanelas.h>
#include <frmMemo.h>

#include <frmConsultaorcamento.h>
#include <frmDetalheCliente.h>
#include <frmEnvioEmail.h>
#include <frmInutilizacaoNFCe.h>
#include <frmRelatorioVendas.h>

#include <VOZaNFe.h>
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServices.h>
#include <vovAuxiliar.h>
#include <vovConsultasNFe.h>
#include <vovDistDFeInt.h>
#include <vovEnvEventoNFe.h>
#include <vovEventoNFe.h>
#include <vovNFe.h>
#include <vovRetEnvEventoNFe.h>

#include <Abortar.h>
#include <Arquivos.h>
#include <DialogoArquivo.h>
#include <Formatos.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kCRLF = QStringLiteral("\r\n");

void informar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Aviso);
}

// The bytes of what() are read as UTF-8, so accented Portuguese messages reach the dialogs intact.
QString erroTexto(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Counts the lines of one note within the current company. An aggregate without grouping gives
// exactly one row, so the value is read without testing for an empty result; a note without lines
// gives 0.
int contarItens(int id_nota)
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select count(*) as n from nota_saida_item where id_nota_saida = :id and id_empresa = "
                                ":empresa"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("empresa"), Projeto.iEmp);
    q.abrir();
    return q.inteiro(QStringLiteral("n"));
}

// The hourglass while the authority is asked; restored before any message.
class TCursorEspera {
public:
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { restaurar(); }
    // Can be called early and then again by the destructor: Qt stacks override cursors, and
    // m_ativo makes sure this object pops only the one it pushed.
    void restaurar()
    {
        if (m_ativo)
            QApplication::restoreOverrideCursor();
        m_ativo = false;
    }

private:
    bool m_ativo = true;
};

// Name of the month folder used for the filed XML: 15/03/2024 gives "202403".
QString mes(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMM"));
}

}  // namespace

// The selected note as LerNota found it in the database, not as the grid shows it. It is filled
// once per command, so the checks and the operation that follow work on the same values.
struct TfrmControleNotaFiscalSaida::TNota {
    int id = 0;
    int situacao = 0;
    int numero = 0;
    int finalidade = 0;
    int orcamento = 0;
    int cliente = 0;
    // Number of the last correction letter, 0 when there has been none; the next letter takes this
    // value plus one.
    int sequencia_cc = 0;
    QString chave;
    QString chave_cancelamento;
    QString email;
    QDate emissao;
    QDate cancelamento;
};

// Builds the filter row and the buttons, connects them, sets the default period, reads the NF-e
// configuration and loads the list. The widgets and the defaults have to exist before the closing
// btPesquisarClick, which reads all of them.
TfrmControleNotaFiscalSaida::TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario)
    : TfrmModeloConsulta(sender), id_usuario_nota(id_usuario), m_nfe(std::make_unique<TVOZaNFe>()),
      m_danfe(std::make_unique<TVOZaNFeDANFeRL>())
{
    setObjectName(QStringLiteral("frmControleNotaFiscalSaida"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída"));
    resize(1100, 600);
    // The DANFE printer works on m_nfe, so whatever note is loaded there is the one ImprimirDANFE
    // prints.
    m_danfe->SetVOZaNFe(m_nfe.get());

    // The filter takes the place of the plain search.
    lbBusca->hide();
    edBusca->hide();
    lbCampoFiltro->hide();
    cbCampoFiltro->hide();
    btPesquisar->setText(QStringLiteral("Filtrar"));
    auto* filtro = new QGridLayout;
    cbFiltroData = new QComboBox(pnPrincipal);
    cbFiltroData->setObjectName(QStringLiteral("cbFiltroData"));
    cbFiltroData->addItems({QStringLiteral("Emissão"), QStringLiteral("Saída"), QStringLiteral("Cancelamento")});
    edDataInicial = new QDateEdit(pnPrincipal);
    edDataInicial->setObjectName(QStringLiteral("edDataInicial"));
    edDataFinal = new QDateEdit(pnPrincipal);
    edDataFinal->setObjectName(QStringLiteral("edDataFinal"));
    for (QDateEdit* d : {edDataInicial, edDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName(QStringLiteral("edCodCliente"));
    edCodCliente->setMaxLength(10);
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edCodCliente));
    btBuscaCliente = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscaCliente->setObjectName(QStringLiteral("btBuscaCliente"));
    lbCliente = new QLabel(pnPrincipal);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    edCFOP = new QLineEdit(pnPrincipal);
    edCFOP->setObjectName(QStringLiteral("edCFOP"));
    btBuscaCFOP = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscaCFOP->setObjectName(QStringLiteral("btBuscaCFOP"));
    lbCFOP = new QLabel(pnPrincipal);
    lbCFOP->setObjectName(QStringLiteral("lbCFOP"));
    cbFiltroSituacao = new QComboBox(pnPrincipal);
    cbFiltroSituacao->setObjectName(QStringLiteral("cbFiltroSituacao"));
    cbFiltroSituacao->addItems({QStringLiteral("Todas"), QStringLiteral("Em digitação"), QStringLiteral("Autorizada"),
                                QStringLiteral("Cancelada")});
    cbFiltroFinalidade = new QComboBox(pnPrincipal);
    cbFiltroFinalidade->setObjectName(QStringLiteral("cbFiltroFinalidade"));
    // Each entry carries its code as item data because the codes have gaps: "Devolução (Saída)" is
    // at index 2 but stands for 3. The 99 of "Todas" is also what btPesquisarClick falls back to.
    const std::pair<const char*, int> finalidades[] = {{"Todas", 99},
                                                       {"Normal (Saída)", 0},
                                                       {"Devolução (Saída)", 3},
                                                       {"Devolução (Entrada)", 7},
                                                       {"Normal (Entrada)", 8},
                                                       {"Garantia (Saída)", 9}};
    for (const auto& f : finalidades)
        cbFiltroFinalidade->addItem(QString::fromUtf8(f.first), f.second);
    filtro->addWidget(new QLabel(QStringLiteral("Data"), pnPrincipal), 0, 0);
    filtro->addWidget(cbFiltroData, 0, 1);
    filtro->addWidget(edDataInicial, 0, 2);
    filtro->addWidget(new QLabel(QStringLiteral("até"), pnPrincipal), 0, 3);
    filtro->addWidget(edDataFinal, 0, 4);
    filtro->addWidget(new QLabel(QStringLiteral("Status"), pnPrincipal), 0, 5);
    filtro->addWidget(cbFiltroSituacao, 0, 6);
    filtro->addWidget(new QLabel(QStringLiteral("Finalidade"), pnPrincipal), 0, 7);
    filtro->addWidget(cbFiltroFinalidade, 0, 8);
    filtro->addWidget(new QLabel(QStringLiteral("Cliente"), pnPrincipal), 1, 0);
    filtro->addWidget(edCodCliente, 1, 1);
    filtro->addWidget(btBuscaCliente, 1, 2);
    filtro->addWidget(lbCliente, 1, 3, 1, 2);
    filtro->addWidget(new QLabel(QStringLiteral("CFOP"), pnPrincipal), 1, 5);
    filtro->addWidget(edCFOP, 1, 6);
    filtro->addWidget(btBuscaCFOP, 1, 7);
    filtro->addWidget(lbCFOP, 1, 8);
    filtro->addWidget(btPesquisar, 1, 9);
    // Index 0 puts the filter above whatever the base form already placed in the panel. If that
    // panel had another kind of layout, the filter would not be inserted.
    if (auto* layout = qobject_cast<QVBoxLayout*>(pnPrincipal->layout()))
        layout->insertLayout(0, filtro);

    btNovo->setText(QStringLiteral("Incluir"));
    btAbrirRegistro->setText(QStringLiteral("Alterar"));
    btAbrirRegistro->setToolTip(QString());
    // Creates a button, stores it in the member passed by reference and runs the given method
    // through ExecutarComando. The method pointer is captured by value because the connection
    // outlives this constructor's locals.
    auto botao = [this](QPushButton*& b, const char* nome, const char* texto, void (TfrmControleNotaFiscalSaida::*f)()) {
        b = NovoBotao(QString::fromLatin1(nome), QString::fromUtf8(texto));
        connect(b, &QPushButton::clicked, this, [this, f] { plat::ExecutarComando([this, f] { (this->*f)(); }); });
    };
    botao(btExcluirNF, "btExcluirNF", "Excluir", &TfrmControleNotaFiscalSaida::btExcluirNFClick);
    botao(btEnviarNFE, "btEnviarNFE", "Enviar", &TfrmControleNotaFiscalSaida::btEnviarNFEClick);
    botao(btCancelarNF, "btCancelarNF", "Cancelar", &TfrmControleNotaFiscalSaida::btCancelarNFClick);
    botao(btImprimir, "btImprimir", "Imprimir", &TfrmControleNotaFiscalSaida::btImprimirClick);
    botao(btRelatorio, "btRelatorio", "Relatório", &TfrmControleNotaFiscalSaida::btRelatorioClick);
    btOpcoes = NovoBotao(QStringLiteral("btOpcoes"), QStringLiteral("Opções"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Sair"));
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    pmOpcoes = new QMenu(this);
    pmOpcoes->setObjectName(QStringLiteral("pmOpcoes"));
    auto opcao = [this](const char* texto, void (TfrmControleNotaFiscalSaida::*f)()) {
        pmOpcoes->addAction(QString::fromUtf8(texto), this,
                            [this, f] { plat::ExecutarComando([this, f] { (this->*f)(); }); });
    };
    opcao("Inutilização", &TfrmControleNotaFiscalSaida::Inutilizao1Click);
    opcao("Enviar por email", &TfrmControleNotaFiscalSaida::Enviarporemail1Click);
    opcao("Carta de correção", &TfrmControleNotaFiscalSaida::Cartadecorreo1Click);
    opcao("Editar cliente", &TfrmControleNotaFiscalSaida::Editarcliente1Click);
    opcao("Importar Orçamento", &TfrmControleNotaFiscalSaida::ImportarOramento1Click);
    opcao("Imprimir DANFE de um XML", &TfrmControleNotaFiscalSaida::ImprimirDANFEXML1Click);
    connect(btOpcoes, &QPushButton::clicked, this,
            [this] { pmOpcoes->popup(btOpcoes->mapToGlobal(QPoint(0, btOpcoes->height()))); });
    // editingFinished comes on Enter or when the field loses focus. It does not come from setText,
    // which is why the two search buttons below call the Exit methods themselves after filling the
    // field.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodClienteExit(); }); });
    connect(edCFOP, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCFOPExit(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            const QVariant id = notasaida::BuscarCliente(this, false);
            if (id.isValid()) {
                edCodCliente->setText(id.toString());
                edCodClienteExit();
            }
        });
    });
    connect(btBuscaCFOP, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            const QVariant cfop = notasaida::BuscarCfop(this);
            if (cfop.isValid()) {
                edCFOP->setText(cfop.toString());
                edCFOPExit();
            }
        });
    });

    // 1-6.
    cod_cliente = 0;
    // The period starts as the current month up to today: opened on 15/03/2024, it runs from
    // 01/03/2024 to 15/03/2024.
    const QDate hoje = plat::Hoje();
    edDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    edDataFinal->setDate(hoje);
    const TConfiguracaoNFeSaida c = ConfiguraVOZaNFE(*m_nfe, plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    // Without a certificate nothing can be signed: the authority operations refuse as for a wrong setting.
    b_config_nfe_ok = c.ok && c.certificado;
    iAmbiente = c.iAmbiente;
    iFormaEmissao = c.iFormaEmissao;
    // A folder left blank in the configuration falls back to the default one. Events are both
    // written to and looked up in these folders, so changing them hides the events filed earlier.
    path_cancelamento = c.path_cancelamento.isEmpty() ? notasaida::PastaCancelamento() : c.path_cancelamento;
    path_correcao = c.path_correcao.isEmpty() ? notasaida::PastaCorrecao() : c.path_correcao;
    btPesquisarClick();
}

// Detaches the printer from m_nfe first, so the component keeps no pointer to it while the two
// members are destroyed one after the other.
TfrmControleNotaFiscalSaida::~TfrmControleNotaFiscalSaida()
{
    m_nfe->SetDANFE(nullptr);
}

// Turns the filter widgets into a TFiltroNotasSaida, runs the query and fills the grid. The
// customer comes from cod_cliente, kept by edCodClienteExit, and not from the text of the field.
void TfrmControleNotaFiscalSaida::btPesquisarClick()
{
    notasaida::TFiltroNotasSaida f;
    // The position in the combo is passed as it is, so the order of its entries (Emissão, Saída,
    // Cancelamento) is part of the filter's meaning.
    f.coluna_data = cbFiltroData->currentIndex();
    f.inicio = edDataInicial->date();
    f.fim = edDataFinal->date();
    f.cliente = cod_cliente;
    // Maps the combo position to the situation code: "Autorizada" is at index 2 and gives 11,
    // "Todas" gives -1. The array must follow the order of the entries added in the constructor;
    // qBound turns an index of -1, nothing selected, into "Todas".
    const int situacoes[] = {-1, 0, 11, 2};
    f.situacao = situacoes[qBound(0, cbFiltroSituacao->currentIndex(), 3)];
    f.cfop = edCFOP->text();
    f.finalidade = cbFiltroFinalidade->currentData().isValid() ? cbFiltroFinalidade->currentData().toInt() : 99;
    notasaida::DefinirConsultaNotasSaida(qrConsulta, Projeto.iEmp, f);
    qrConsulta.abrir();
    dsConsulta->carregar(qrConsulta, apoio::TiposPelosValores(qrConsulta));
    // Query columns shown, in display order. The headings passed to CarregarGrade are paired by
    // position, so a column added here needs its heading at the same place in that list.
    QList<int> visiveis;
    for (const char* c : {"numero", "serie", "data_emissao", "nome_cliente", "cfop", "valor_total", "valor_desconto",
                          "valor_base_icms", "valor_icms", "status"})
        visiveis << qrConsulta.indiceCampo(QString::fromLatin1(c));
    CarregarGrade(visiveis, {QStringLiteral("Número"), QStringLiteral("Série"), QStringLiteral("Data emissão"),
                             QStringLiteral("Cliente"), QStringLiteral("CFOP"), QStringLiteral("Valor Nota"),
                             QStringLiteral("Desconto"), QStringLiteral("Base ICMS"), QStringLiteral("ICMS"),
                             QStringLiteral("Status")});
}

void TfrmControleNotaFiscalSaida::Atualizar()
{
    btPesquisarClick();
}

// Resolves the typed customer code within the current company, with cod_cliente and the label
// handed over for the result.
void TfrmControleNotaFiscalSaida::edCodClienteExit()
{
    // Only %1 is filled here by arg(); %d is no Qt place marker and stays for
    // BuscarDescricaoCodigo. With company 3 the text passed on ends in "cli_001 = %d and emp_001 =
    // 3".
    BuscarDescricaoCodigo(cod_cliente, edCodCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001 = %d and emp_001 = %1").arg(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
}

// Shows the description of the typed CFOP. An empty field just clears the label and leaves the
// filter open.
void TfrmControleNotaFiscalSaida::edCFOPExit()
{
    const QString cfop = edCFOP->text().trimmed();
    lbCFOP->clear();
    if (cfop.isEmpty())
        return;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"));
    q.parametro(QStringLiteral("cfop"), cfop);
    q.abrir();
    // An unknown code is erased from the field. btPesquisarClick filters by the field's text, so
    // the next search then runs without a CFOP rather than with one that does not exist.
    if (q.vazia())
        edCFOP->clear();
    else
        lbCFOP->setText(q.texto(QStringLiteral("cfop_descricao")));
}

// Reads the selected note into n and tells the user when there is none. On false n is not fully
// filled and must not be used.
bool TfrmControleNotaFiscalSaida::LerNota(TNota& n)
{
    if (Registros() == 0) {
        informar(QStringLiteral("Nenhuma nota selecionada!"));
        return false;
    }
    // Only the id is taken from the grid; every other value comes from the query below.
    n.id = ValorCampo(QStringLiteral("id_nota_saida")).toInt();
    // The row as it is now: another terminal may have sent or cancelled it since the list was read.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select ns.id_situacao, ns.numero, ns.finalidade, coalesce(ns.id_orcamento, 0) as "
                                "id_orcamento, ns.id_cliente, coalesce(ns.carta_correcao_sequencial, 0) as sequencia, "
                                "ns.chave_autorizacao, ns.chave_cancelamento, ns.data_emissao, ns.data_cancelamento, "
                                "c.email from nota_saida ns left join clientes c on c.cli_001 = ns.id_cliente and "
                                "c.emp_001 = ns.id_empresa where ns.id_nota_saida = :id and ns.id_empresa = :empresa"));
    q.parametro(QStringLiteral("id"), n.id);
    q.parametro(QStringLiteral("empresa"), Projeto.iEmp);
    q.abrir();
    // The note may have been deleted since the list was read, or belong to another company; either
    // way it counts as not selected.
    if (q.vazia()) {
        informar(QStringLiteral("Nenhuma nota selecionada!"));
        return false;
    }
    n.situacao = q.inteiro(QStringLiteral("id_situacao"));
    n.numero = q.inteiro(QStringLiteral("numero"));
    n.finalidade = q.inteiro(QStringLiteral("finalidade"));
    n.orcamento = q.inteiro(QStringLiteral("id_orcamento"));
    n.cliente = q.inteiro(QStringLiteral("id_cliente"));
    n.sequencia_cc = q.inteiro(QStringLiteral("sequencia"));
    n.chave = q.texto(QStringLiteral("chave_autorizacao")).trimmed();
    n.chave_cancelamento = q.texto(QStringLiteral("chave_cancelamento")).trimmed();
    n.email = q.texto(QStringLiteral("email"));
    n.emissao = q.data(QStringLiteral("data_emissao"));
    n.cancelamento = q.data(QStringLiteral("data_cancelamento"));
    // Set only after a successful read. GerarNFe and LancarEstoque take the note from this member
    // and not from a parameter, so LerNota has to run before them.
    m_id_nota_atual = n.id;
    return true;
}

// Gate for the operations that need the authority or its settings. The flag is set once in the
// constructor, so a corrected configuration counts only after the form is opened again.
bool TfrmControleNotaFiscalSaida::ConfiguracaoOk()
{
    if (!b_config_nfe_ok) {
        informar(QStringLiteral("As configurações da NFE não estão corretas, confira a parametrização nas configurações "
                                "do sistema antes de continuar!"));
        return false;
    }
    return true;
}

// Path of a note's XML, by month and access key: a note of 15/03/2024 gives PastaVenda() followed
// by "202403/", the key and "-nfe.xml". Nothing is put between the folder and the month, so
// PastaVenda() must end in a separator.
QString TfrmControleNotaFiscalSaida::ArquivoXML(const QDate& data, const QString& chave)
{
    return notasaida::PastaVenda() + mes(data) + QLatin1Char('/') + chave + QStringLiteral("-nfe.xml");
}

// Path of a filed event. It must match what ArquivarEvento writes: the month folder, the
// 52-character event id and the "-procEventoNFe.xml" ending.
QString TfrmControleNotaFiscalSaida::ArquivoCancelamento(const QDate& data, const QString& id_evento) const
{
    return IncluirBarraFinal(path_cancelamento) + mes(data) + QLatin1Char('/') + id_evento
           + QStringLiteral("-procEventoNFe.xml");
}

// Loads the note's filed XML as the only note in m_nfe. Every failure is thrown, so the result is
// true whenever the method returns; callers need to catch rather than test it.
bool TfrmControleNotaFiscalSaida::CarregarXML(const TNota& n)
{
    // The key becomes part of a file name, so its form is checked before any path is built from
    // it.
    if (!notasaida::ChaveValida(n.chave))
        throw plat::Erro(QStringLiteral("Chave de acesso inválida: ") + n.chave);
    const QString arquivo = ArquivoXML(n.emissao, n.chave);
    if (!QFile::exists(arquivo))
        throw plat::Erro(QStringLiteral("XML da nota não encontrado no caminho %1").arg(arquivo));
    // Emptied first so the loaded note is at index 0, where the correction letter reads its
    // issuer.
    m_nfe->NotasFiscais().Clear();
    bool lido = false;
    // A reader that throws and a reader that returns false end in the same message with the path.
    try {
        lido = m_nfe->NotasFiscais().LoadFromFile(arquivo, false);
    } catch (const std::exception&) {
        lido = false;
    }
    if (!lido)
        throw plat::Erro(QStringLiteral("Não foi possível carregar o xml no caminho %1").arg(arquivo));
    return true;
}

// ---- Add, change, delete ----------------------------------------------------------------------------

void TfrmControleNotaFiscalSaida::btNovoClick()
{
    {
        // Id 0 opens the detail form without an existing note. The inner block destroys the form
        // before the list is read again.
        TfrmDetalheNotaSaida f(this, id_usuario_nota, 0);
        plat::ExecModal(&f);
    }
    Atualizar();
}

void TfrmControleNotaFiscalSaida::btAbrirRegistroClick()
{
    if (Registros() == 0) {
        informar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    {
        TfrmDetalheNotaSaida f(this, id_usuario_nota, ValorCampo(QStringLiteral("id_nota_saida")).toInt());
        plat::ExecModal(&f);
    }
    Atualizar();
}

void TfrmControleNotaFiscalSaida::btExcluirNFClick()
{
    TNota n;
    if (!LerNota(n))
        return;
    // Only a note still being typed may be deleted. This first test spares the question;
    // ExcluirNota decides again after the user has answered.
    if (n.situacao != notasaida::kSituacaoDigitacao) {
        informar(QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!"));
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma a exclusão da nota %1?").arg(n.numero)))
        return;
    // Locked and checked again: a note another terminal sent meanwhile stays.
    if (!notasaida::ExcluirNota(n.id, Projeto.iEmp)) {
        informar(QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!"));
        Atualizar();
        return;
    }
    informar(QStringLiteral("Nota excluída com sucesso!"));
    Atualizar();
}

// ---- Send -----------------------------------------------------------------------------------------

void TfrmControleNotaFiscalSaida::GerarNFe()
{
    // LerNota normally sets the id. This covers a call made before any note was read, taking the
    // grid's current row.
    if (m_id_nota_atual == 0 && Registros() > 0)
        m_id_nota_atual = ValorCampo(QStringLiteral("id_nota_saida")).toInt();
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select codigo_numerico from nota_saida where id_nota_saida = :id and id_empresa = :empresa"));
    q.parametro(QStringLiteral("id"), m_id_nota_atual);
    q.parametro(QStringLiteral("empresa"), Projeto.iEmp);
    q.abrir();
    // A stored code is used again and a new one is drawn only when the note has none. This method
    // does not store the draw itself; btEnviarNFEClick calls CodigoNumericoNota beforehand so that
    // the code is already in the row.
    const int codigo = (q.vazia() || q.nulo(QStringLiteral("codigo_numerico"))) ? notasaida::SortearCodigoNumerico()
                                                                                : q.inteiro(QStringLiteral("codigo_numerico"));
    notasaida::GerarNFe(*m_nfe, m_id_nota_atual, Projeto.iEmp, codigo);
}

// Tells whether a failed send was in fact accepted earlier. In the NF-e standard 204 is the
// rejection for a duplicate note; with the same key in the answer, the authority already holds
// this very note, whose first reply was lost.
bool TfrmControleNotaFiscalSaida::VerificaNFEEmitidaTimeout(const QString& chave_nfe)
{
    const TNFeRetRecepcao& r = m_nfe->WebServices().Retorno();
    return r.cStat == 204 && r.ChaveNFe.trimmed() == chave_nfe.trimmed();
}

// Records the authorisation under the key of the note loaded in m_nfe, not one read from the
// database. With no note loaded the key passed on is empty, so GerarNFe or a load must come first.
bool TfrmControleNotaFiscalSaida::AutorizaNFE(int id_nota, int finalidade, int id_orcamento)
{
    const QString chave = m_nfe->NotasFiscais().Count() > 0 ? m_nfe->NotasFiscais()[0].NumID() : QString();
    return notasaida::AutorizaNFE(id_nota, Projeto.iEmp, finalidade, id_orcamento, chave, id_usuario_nota);
}

// Posts the stock movement for m_id_nota_atual, so it acts on the last note that was read.
void TfrmControleNotaFiscalSaida::LancarEstoque(const QString& Movimento)
{
    notasaida::LancarEstoque(m_id_nota_atual, Projeto.iEmp, Movimento, id_usuario_nota);
}

// Sends the selected note: checks, totals, generation, signing, transmission, record, DANFE. A
// note the authority accepted is treated as authorised even if a later step fails, and a failed
// record is completed by sending again.
void TfrmControleNotaFiscalSaida::btEnviarNFEClick()
{
    if (!ConfiguracaoOk())
        return;
    TNota n;
    if (!LerNota(n))
        return;
    if (n.situacao != notasaida::kSituacaoDigitacao) {
        informar(QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!"));
        return;
    }
    if (contarItens(n.id) == 0) {
        informar(QStringLiteral("Esta nota não possui itens!"));
        return;
    }
    try {
        // The totals made again from the lines: a note typed before the totals took in the
        // substitution and the IPI goes out with the ones the authority checks.
        notasaida::RefazerTotaisNota(n.id, Projeto.iEmp);
        // The key's numeric code is drawn once: a resend builds the same key.
        notasaida::CodigoNumericoNota(n.id, Projeto.iEmp);
        // Works on m_id_nota_atual, which LerNota has just set to n.id, and leaves the generated
        // note at index 0 of m_nfe.
        GerarNFe();
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Erro ao gerar NFe! Detalhes do erro:") + kCRLF + erroTexto(e));
        return;
    }

    TCursorEspera espera;
    // A reference into the component's list, used until the DANFE is printed; nothing in between
    // may clear that list.
    NotaFiscal& nota = m_nfe->NotasFiscais()[0];
    const QString chave = nota.NumID();
    const QString arquivo = ArquivoXML(plat::Hoje(), chave);
    bool autorizada = false;
    QString falha;
    bool semResposta = false;
    try {
        // Signed and checked here first: a note that never left the terminal is told apart from one
        // the authority may hold.
        nota.Assinar();
        nota.Validar();
        try {
            m_nfe->Enviar(1, false, false, false);
            autorizada = true;
        } catch (const std::exception& e) {
            falha = erroTexto(e);
            const int lote = m_nfe->WebServices().Enviar().cStat;
            const int retorno = m_nfe->WebServices().Retorno().cStat;
            // Decides whether the authority may hold the note without our knowing. No status for
            // the send (0), or a batch received (103) whose result is missing (0) or still
            // processing (105), counts as no answer. With 103 and a final status such as 204, or a
            // send refused outright, an answer did come.
            semResposta = lote == 0 || (lote == 103 && (retorno == 0 || retorno == 105));
        }
    } catch (const std::exception& e) {
        // Signing or validation failed, so nothing was sent. semResposta stays false and the file
        // is removed below.
        falha = erroTexto(e);
    }
    // A duplicate of the same key turns the failure into a success, and the record below is made
    // as after a normal send.
    if (!autorizada && VerificaNFEEmitidaTimeout(chave))
        autorizada = true;
    if (!autorizada) {
        // A rejected note is corrected and sent again; a send whose answer never came keeps its file.
        if (!semResposta && notasaida::ChaveValida(chave) && QFile::exists(arquivo))
            QFile::remove(arquivo);
        espera.restaurar();
        avisar(QStringLiteral("Erro ao transmitir NFe! Detalhes do erro:") + kCRLF + falha);
        Atualizar();
        return;
    }
    try {
        // If this fails, the note can be sent again: the same numeric code gives the same key, the
        // authority answers with the duplicate status, and VerificaNFEEmitidaTimeout brings the
        // flow back here.
        AutorizaNFE(n.id, n.finalidade, n.orcamento);
    } catch (const std::exception& e) {
        espera.restaurar();
        avisar(QStringLiteral("NF-e autorizada pela SEFAZ, mas não foi possível gravar a autorização. Envie a nota "
                              "novamente para registrá-la. Detalhes do erro:")
               + kCRLF + erroTexto(e));
        Atualizar();
        return;
    }
    espera.restaurar();
    // The DANFE of the authorised note, after its authorisation is recorded.
    if (nota.Confirmada()) {
        // A printing error is only reported. The authorisation is already recorded, and the DANFE
        // can be printed later from the list.
        try {
            m_danfe->MostraPreview = true;
            m_danfe->ImprimirDANFE();
        } catch (const std::exception& e) {
            avisar(QStringLiteral("Erro ao imprimir! Detalhes do erro:") + kCRLF + erroTexto(e));
        }
    }
    Atualizar();
}

// ---- Cancellation and correction letter -------------------------------------------------------------

QString TfrmControleNotaFiscalSaida::ArquivarEvento(const QString& pasta)
{
    // EnviarEvento puts a single event in the batch, so index 0 is the one just answered.
    const TRetInfEvento& ret = m_nfe->EventoNFe().Evento[0].RetInfEvento;
    const QString nome = QFileInfo(ret.NomeArquivo).fileName();
    // The file name begins with the event id: 6 digits of event type, 44 of the access key and 2
    // of sequence make 52.
    const QString id = nome.left(52);
    // Checked before anything is copied, so a name that does not begin with an event id never
    // becomes the id recorded in the database.
    if (!notasaida::IdEventoValido(id) || !QFile::exists(ret.NomeArquivo))
        throw plat::Erro(QStringLiteral("Arquivo do evento não encontrado: ") + ret.NomeArquivo);
    // Filed by the month the authority registered the event, not the note's emission month.
    // btImprimirClick looks for a cancellation with the same rule.
    const QString destinoPasta = IncluirBarraFinal(pasta) + mes(ret.dhRegEvento.date());
    ForcarDiretorio(destinoPasta);
    const QString destino = IncluirBarraFinal(destinoPasta) + nome;
    // QFile::copy refuses to overwrite, so a file left from an earlier attempt has to go first.
    // The source is deleted only after the copy succeeded.
    QFile::remove(destino);
    if (!QFile::copy(ret.NomeArquivo, destino))
        throw plat::Erro(QStringLiteral("Não foi possível copiar o evento para ") + destino);
    QFile::remove(ret.NomeArquivo);
    return id;
}

// A cancellation registered and filed whose database update did not happen.
QString TfrmControleNotaFiscalSaida::CancelamentoArquivado(const QString& chave) const
{
    if (!notasaida::ChaveValida(chave))
        return QString();
    // Rebuilds the name ArquivarEvento gave the file: cancellation type 110111, the key and
    // sequence 01, which again make the 52 characters returned as the id.
    const QString nome = QStringLiteral("110111") + chave + QStringLiteral("01-procEventoNFe.xml");
    QDir pasta(path_cancelamento);
    // The month of registration is not known here, so every month folder is searched, in name
    // order. An empty result means that no cancellation is filed.
    for (const QString& m : pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFile::exists(pasta.filePath(m + QLatin1Char('/') + nome)))
            return nome.left(52);
    return QString();
}

// Common entry of the operations that register an event: only an authorised note passes.
// ConfiguracaoOk and LerNota show their own messages; for a wrong situation the caller supplies
// the text for a note not yet sent.
bool TfrmControleNotaFiscalSaida::LerNotaAutorizada(TNota& n, const QString& naoEnviada)
{
    if (!ConfiguracaoOk() || !LerNota(n))
        return false;
    if (n.situacao == notasaida::kSituacaoAutorizada)
        return true;
    // The list is refreshed after the refusal, since the grid may still show a situation that has
    // changed in the database.
    informar(n.situacao == notasaida::kSituacaoCancelada ? QStringLiteral("Esta nota já foi cancelada!") : naoEnviada);
    Atualizar();
    return false;
}

// Sends one event for the note and returns its id once the answer is filed. Every failure is
// thrown, and the hourglass is gone before the caller's catch shows a message.
QString TfrmControleNotaFiscalSaida::EnviarEvento(const TNota& n, const std::function<void(TInfEvento&)>& preencher,
                                                  const QString& pasta)
{
    TCursorEspera espera;
    // Loaded before preencher runs, because that function may read the note: the correction letter
    // takes the issuer's CNPJ from it.
    CarregarXML(n);
    TEventoNFe& lote = m_nfe->EventoNFe();
    // The component keeps its events between calls; without this, an event printed or sent earlier
    // would go along in the batch and take index 0.
    lote.Evento.Clear();
    lote.idLote = 1;
    TInfEvento& ev = lote.Evento.Add()->InfEvento;
    ev.dhEvento = plat::Agora();
    preencher(ev);
    m_nfe->EnviarEvento(1);
    const TRetInfEvento& ret = lote.Evento[0].RetInfEvento;
    // 135 is the NF-e status for an event registered and linked to its note. Any other status is
    // thrown with the authority's own reason.
    if (ret.cStat != 135)
        throw plat::Erro(QStringLiteral("Código do erro: %1").arg(ret.cStat) + kCRLF + ret.xMotivo);
    return ArquivarEvento(pasta);
}

// Runs the three stages shared by cancellation and correction letter: send, record, print. Each
// stage starts only if the one before succeeded, and the list is refreshed on every way out.
void TfrmControleNotaFiscalSaida::EnviarGravarEImprimirEvento(const TNota& n,
                                                               const std::function<void(TInfEvento&)>& preencher,
                                                               const QString& pasta, const QString& erro,
                                                               const std::function<void(const QString& id)>& gravar,
                                                               const QString& naoGravado)
{
    QString id;
    try {
        id = EnviarEvento(n, preencher, pasta);
    } catch (const std::exception& e) {
        avisar(erro + erroTexto(e));
        Atualizar();
        return;
    }
    try {
        // By now the event is registered and filed, so a failure gets a different message:
        // naoGravado has a %1 that receives the event id, letting the user know the authority
        // already has it.
        gravar(id);
    } catch (const std::exception& e) {
        avisar(erro + naoGravado.arg(id) + erroTexto(e));
        Atualizar();
        return;
    }
    ImprimirEventoEnviado();
    Atualizar();
}

// Prints the event still held in m_nfe from the send. Errors stop here because the event is
// already registered and recorded, and the caller still has to refresh the list.
void TfrmControleNotaFiscalSaida::ImprimirEventoEnviado()
{
    try {
        m_nfe->ImprimirEvento();
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Erro ao imprimir! Detalhes do erro:") + kCRLF + erroTexto(e));
    }
}

// Cancels an authorised note, or finishes a cancellation that the authority registered but the
// database did not record.
void TfrmControleNotaFiscalSaida::btCancelarNFClick()
{
    TNota n;
    if (!LerNotaAutorizada(n, QStringLiteral("Não é possível cancelar esta nota pois a mesma ainda não foi enviada à SEFAZ!")))
        return;
    const QString erro = QStringLiteral("Erro ao cancelar NFe! Detalhes do erro:") + kCRLF;
    // An event registered earlier whose update failed: finished without sending again.
    const QString arquivado = CancelamentoArquivado(n.chave);
    // The event's file proves the registration, so only the database is updated and no
    // justification is asked for. If this fails too, the file stays and the next attempt comes
    // back here.
    if (!arquivado.isEmpty()) {
        try {
            notasaida::GravarCancelamento(n.id, Projeto.iEmp, n.finalidade, arquivado, id_usuario_nota);
        } catch (const std::exception& e) {
            avisar(erro + QStringLiteral("O cancelamento %1 está registrado na SEFAZ, mas não foi possível gravá-lo: ")
                              .arg(arquivado)
                   + erroTexto(e));
        }
        Atualizar();
        return;
    }
    const QString justificativa =
        SolicitarJustificativa(QStringLiteral("Justificativa para cancelamento de Nota de Saída"),
                               QStringLiteral("Cancelamento de Nota de Saída"), QStringLiteral("Cancelamento de Nota de Saída"))
            .trimmed();
    // Counted after trimming, so spaces at the ends do not help; exactly 15 characters pass. A
    // cancelled dialog that returns no text also stops here.
    if (justificativa.size() < 15) {
        informar(QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!"));
        return;
    }
    // The functions capture locals by reference, which holds because both are called before
    // EnviarGravarEImprimirEvento returns.
    EnviarGravarEImprimirEvento(
        n,
        [&](TInfEvento& ev) {
            ev.tpEvento = teCancelamento;
            ev.detEvento.xJust = justificativa;
        },
        path_cancelamento, erro,
        [&](const QString& id) { notasaida::GravarCancelamento(n.id, Projeto.iEmp, n.finalidade, id, id_usuario_nota); },
        QStringLiteral("O cancelamento %1 foi registrado na SEFAZ, mas não foi possível gravá-lo. Cancele a "
                       "nota novamente para registrá-lo: "));
}

// Registers a correction letter for an authorised note. Unlike a cancellation, it can be repeated,
// each letter with the next sequence number.
void TfrmControleNotaFiscalSaida::Cartadecorreo1Click()
{
    TNota n;
    if (!LerNotaAutorizada(n, QStringLiteral("Não é possível emitir carta de correção para esta nota pois a mesma ainda "
                                             "não foi enviada à SEFAZ!")))
        return;
    // Continues from the number read by LerNota: 0 gives the first letter 1, and 2 gives 3. The
    // same value goes into the event and into GravarCartaCorrecao, keeping the two in step.
    const int sequencia = n.sequencia_cc + 1;
    const QString correcao = SolicitarJustificativa(QStringLiteral("Correção a ser considerada"), QString(),
                                                    QStringLiteral("Correção a ser considerada"))
                                 .trimmed();
    if (correcao.size() < 15) {
        informar(QStringLiteral("É necessário uma correção com  mais 15 caracteres!"));
        return;
    }
    const QString erro = QStringLiteral("Erro ao emitir carta de correção! Detalhes do erro:") + kCRLF;
    // The CNPJ comes from the issuer in the note's own XML, reduced to digits. Reading index 0 is
    // possible only because EnviarEvento loads that XML before calling this function.
    EnviarGravarEImprimirEvento(
        n,
        [&](TInfEvento& ev) {
            ev.chNFe = n.chave;
            ev.CNPJ = SoDigitos(m_nfe->NotasFiscais()[0].NFe().Emit.CNPJCPF);
            ev.tpEvento = teCCe;
            ev.nSeqEvento = sequencia;
            ev.detEvento.xCorrecao = correcao;
        },
        path_correcao, erro, [&](const QString&) { notasaida::GravarCartaCorrecao(n.id, Projeto.iEmp, sequencia, correcao); },
        QStringLiteral("A carta de correção %1 foi registrada na SEFAZ, mas não foi possível gravá-la: "));
}

// ---- Printing and e-mail --------------------------------------------------------------------------

void TfrmControleNotaFiscalSaida::btImprimirClick()
{
    if (!ConfiguracaoOk())
        return;
    TNota n;
    if (!LerNota(n))
        return;
    // Only these two situations have something to print: an authorised note its DANFE, a cancelled
    // one its cancellation event.
    if (n.situacao != notasaida::kSituacaoAutorizada && n.situacao != notasaida::kSituacaoCancelada) {
        informar(QStringLiteral("Não é possível imprimir esta nota pois a mesma não foi enviada à SEFAZ!"));
        return;
    }
    try {
        // Both branches need a valid key, and it is tested here before the paths or the download
        // use it.
        if (!notasaida::ChaveValida(n.chave))
            throw plat::Erro(QStringLiteral("Chave de acesso inválida: ") + n.chave);
        if (n.situacao == notasaida::kSituacaoCancelada) {
            // Filed under the month of its registration: the cancellation's, else the emission's.
            if (!notasaida::IdEventoValido(n.chave_cancelamento))
                throw plat::Erro(QStringLiteral("Chave de cancelamento inválida: ") + n.chave_cancelamento);
            // Tries the month of the cancellation first, then that of the emission. A note issued
            // on 31/01/2024 and cancelled on 01/02/2024 is looked for in 202402 and then in
            // 202401.
            QString arquivo = ArquivoCancelamento(n.cancelamento.isValid() ? n.cancelamento : n.emissao, n.chave_cancelamento);
            if (!QFile::exists(arquivo))
                arquivo = ArquivoCancelamento(n.emissao, n.chave_cancelamento);
            if (!QFile::exists(arquivo)) {
                avisar(QStringLiteral("Não foi possível carregar o xml de cancelamento no caminho %1").arg(arquivo));
                Atualizar();
                return;
            }
            // Leaves only the event read from the file, so one sent earlier in this form is not
            // printed with it.
            m_nfe->EventoNFe().Evento.Clear();
            m_nfe->EventoNFe().LerXML(arquivo);
            m_nfe->ImprimirEvento();
            Atualizar();
            return;
        }
        const QString arquivo = ArquivoXML(n.emissao, n.chave);
        if (QFile::exists(arquivo)) {
            CarregarXML(n);
        } else {
            if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("O arquivo XML desta nota não foi encontrado salvo neste "
                                                                "computador, gostaria de tentar baixar o XML a partir dos "
                                                                "servidores da SEFAZ?")))
                return;
            // The loop below runs only while the list is empty; a note left from an earlier
            // command would stop it at once and be printed instead of this one.
            m_nfe->NotasFiscais().Clear();
            plat::Consulta e;
            e.definirSQL(notasaida::SqlEmpresaNFe());
            e.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
            e.abrir();
            {
                // The inner block limits the hourglass to the request, so it is gone before the
                // messages that follow.
                TCursorEspera espera;
                m_nfe->DistribuicaoDFe(SiglaUFToCodigoIBGE(e.texto(QStringLiteral("emit_uf"))),
                                       SoDigitos(e.texto(QStringLiteral("cnpj"))), QString(), QString(), n.chave);
            }
            // The document of this key the answer carried goes into the note list and becomes the
            // note's own file.
            const TRetDistDFeInt& ret = m_nfe->WebServices().DistribuicaoDFe().retDistDFeInt();
            // Stops at the first document accepted as this note; ones that are skipped or rejected
            // leave the list empty and the search goes on.
            for (qsizetype i = 0; i < ret.docZip.Count() && m_nfe->NotasFiscais().Count() == 0; ++i) {
                const TdocZipCollectionItem& doc = *ret.docZip.Items(i);
                // Only the full processed note can give a DANFE; the answer may also carry other
                // kinds of document, such as summaries and events.
                if (doc.schema != schprocNFe || doc.XML.isEmpty())
                    continue;
                try {
                    m_nfe->NotasFiscais().LoadFromString(doc.XML, false);
                } catch (const std::exception&) {
                    m_nfe->NotasFiscais().Clear();
                }
                // The answer is not taken on trust: a note with another key is dropped, so it is
                // neither printed nor saved under this note's name.
                if (m_nfe->NotasFiscais().Count() > 0 && m_nfe->NotasFiscais()[0].NumID() != n.chave)
                    m_nfe->NotasFiscais().Clear();
            }
            if (m_nfe->NotasFiscais().Count() == 0) {
                avisar(QStringLiteral("Não foi possível baixar o XML desta nota da SEFAZ."));
                Atualizar();
                return;
            }
            // Saved at the path ArquivoXML gives, so the next print, e-mail or event finds it on
            // disk without asking the authority again.
            ForcarDiretorio(QFileInfo(arquivo).absolutePath());
            m_nfe->Gravar(arquivo, m_nfe->NotasFiscais()[0].XMLOriginal());
        }
        m_danfe->MostraPreview = true;
        m_danfe->ImprimirDANFE();
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Erro ao imprimir! Detalhes do erro:") + kCRLF + erroTexto(e));
    }
    Atualizar();
}

// Makes the DANFE as a temporary PDF and opens the e-mail form with it and the XML attached. The
// XML has to be on disk: CarregarXML throws if it is missing, and nothing is downloaded here as it
// is when printing.
void TfrmControleNotaFiscalSaida::Enviarporemail1Click()
{
    if (Registros() == 0) {
        informar(QStringLiteral("Não existem notas para o envio!"));
        return;
    }
    TNota n;
    if (!LerNota(n))
        return;
    if (n.situacao != notasaida::kSituacaoAutorizada) {
        informar(QStringLiteral("Essa nota não foi autorizada, não será possível o envio!"));
        return;
    }
    QString pdf;
    try {
        const QString tmp = IncluirBarraFinal(plat::CaminhoPrograma(QStringLiteral("tmp")));
        ForcarDiretorio(tmp);
        CarregarXML(n);
        m_danfe->SetPathPDF(tmp);
        // btEnviarNFEClick and btImprimirClick set the preview on again before printing, so
        // switching it off here does not carry over to them.
        m_danfe->MostraPreview = false;
        m_nfe->NotasFiscais().ImprimirPDF();
        // Repeats the name the component gives the PDF, the key plus "-nfe.pdf". The attachment
        // and the clean-up both depend on the two agreeing.
        pdf = IncluirBarraFinal(m_danfe->PathPDF()) + n.chave + QStringLiteral("-nfe.pdf");
        const QString corpo = Projeto.sEmp + kCRLF + kCRLF + QStringLiteral("Segue anexo o arquivo Danfe da nota fiscal  ")
                              + QString::number(n.numero) + kCRLF + kCRLF
                              + QStringLiteral("Mensagem automática, não responda a este email");
        {
            // The PDF must exist for as long as this form is open, so it is deleted only after the
            // block has closed it.
            TfrmEnvioEmail f(this, n.email, QStringLiteral("Envio de Nota fiscal Eletrônica"), corpo,
                             QStringList{pdf, ArquivoXML(n.emissao, n.chave)}, false);
            plat::ExecModal(&f);
        }
        QFile::remove(pdf);
    } catch (const std::exception& e) {
        // pdf is still empty when the failure came before its name was known, and then there is
        // nothing to delete.
        if (!pdf.isEmpty())
            QFile::remove(pdf);
        avisar(QStringLiteral("Erro ao preparar o envio! Detalhes do erro:") + kCRLF + erroTexto(e));
    }
}

// ---- Voiding, customer, report, budget ------------------------------------------------------------

void TfrmControleNotaFiscalSaida::Inutilizao1Click()
{
    TfrmInutilizacaoNFCe f(this, QStringLiteral("NFE"));
    plat::ExecModal(&f);
}

// Opens the customer of the selected note. The list is refreshed afterwards because it shows the
// customer's name.
void TfrmControleNotaFiscalSaida::Editarcliente1Click()
{
    if (Registros() == 0)
        return;
    {
        TfrmDetalheCliente f(this, ValorCampo(QStringLiteral("id_cliente")).toInt());
        // Called before the form is shown, so it opens already in editing.
        f.btEditarClick();
        plat::ExecModal(&f);
    }
    Atualizar();
}

void TfrmControleNotaFiscalSaida::btRelatorioClick()
{
    // The back office's sales reports, on the list of the outgoing NF-e.
    TfrmRelatorioVendas f(this, 15);
    plat::ExecModal(&f);
}

void TfrmControleNotaFiscalSaida::ImportarOramento1Click()
{
    // Stays 0 unless the budget list closes with Tag 1, and then nothing is imported.
    int orcamento = 0;
    {
        TfrmConsultaorcamento f(this, 11, false, QStringLiteral("N"));
        plat::ExecModal(&f);
        if (f.Tag == 1)
            orcamento = f.id_orcamentoretorno;
    }
    if (orcamento > 0) {
        TCursorEspera espera;
        TResultadoImportacao r = ImportarOrcamentoNotaSaida(this, orcamento, id_usuario_nota);
        // Restored by hand because r.Mostrar() shows the result while espera is still alive.
        espera.restaurar();
        r.Mostrar();
    }
    Atualizar();
}

void TfrmControleNotaFiscalSaida::ImprimirDANFEXML1Click()
{
    ImprimirDANFEDeXML(this);
}

namespace {

enum class TTipoArquivoFiscal { NFe, Evento, Inutilizacao };

// What an XML file holds, by its root: a processed event, a number voiding or else a note.
TTipoArquivoFiscal TipoArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened is treated as a note, and the note reader then reports the
    // failure.
    if (!f.open(QIODevice::ReadOnly))
        return TTipoArquivoFiscal::NFe;
    // The root element is near the start, so the first 4096 bytes are enough and a large file is
    // not read whole just to tell its kind.
    const QByteArray inicio = f.read(4096);
    // The space or ">" after "<evento" keeps longer element names from matching. The comparison is
    // case-sensitive, which is why the voiding root is tested below in both spellings.
    if (inicio.contains("<procEventoNFe") || inicio.contains("<evento ") || inicio.contains("<evento>"))
        return TTipoArquivoFiscal::Evento;
    if (inicio.contains("<ProcInutNFe") || inicio.contains("<procInutNFe") || inicio.contains("<inutNFe") ||
        inicio.contains("<retInutNFe"))
        return TTipoArquivoFiscal::Inutilizacao;
    return TTipoArquivoFiscal::NFe;
}

void NaoReconhecido(const QString& texto, const QString& arquivo)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto + arquivo, plat::Icone::Aviso);
}

// Recusado means the user has already seen the reason, so callers must add no message;
// NaoReconhecido leaves the message to them.
enum class TLeitura { Lido, NaoReconhecido, Recusado };

// The file through one of the readers: a file over the reader's cap is refused with the message that
// says so, any other failure is a file of another kind.
TLeitura Ler(const std::function<bool()>& ler)
{
    try {
        // The specific exception has to be caught before std::exception, or a file that is too big
        // would be reported as one of the wrong kind.
        return ler() ? TLeitura::Lido : TLeitura::NaoReconhecido;
    } catch (const plat::EArquivoGrandeDemais& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), e.mensagem(), plat::Icone::Aviso);
        return TLeitura::Recusado;
    } catch (const std::exception&) {
        return TLeitura::NaoReconhecido;
    }
}

}  // namespace

// Prints the DANFE, event or voiding held in an XML file the user picks, without needing the note
// in the database. Its components are local, so a note loaded in the list form is left alone and
// the certificate configuration is not read.
void ImprimirDANFEDeXML(QWidget* dono)
{
    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Imprimir DANFE de um XML"),
                                                       QStringLiteral("NF-e, evento ou inutilização|*.xml"));
    if (arquivo.isEmpty())
        return;
    // Declared before danfe, which keeps a pointer to it; locals are destroyed in reverse order,
    // so the printer goes first.
    TVOZaNFe nfe;
    TVOZaNFeDANFeRL danfe;
    // As the outgoing notes print their DANFE: no invoice line, margins of 0.7 mm.
    danfe.ExibeCampoFatura = false;
    danfe.MargemSuperior = danfe.MargemInferior = danfe.MargemEsquerda = danfe.MargemDireita = 0.7;
    danfe.MostraPreview = true;
    danfe.SetVOZaNFe(&nfe);

    switch (TipoArquivo(arquivo)) {
    case TTipoArquivoFiscal::Evento: {
        // A file that is read but holds no event counts as not recognised, so an empty document is
        // never sent to the printer.
        const TLeitura r = Ler([&] { return nfe.EventoNFe().LerXML(arquivo) && nfe.EventoNFe().Evento.Count() > 0; });
        if (r == TLeitura::NaoReconhecido)
            NaoReconhecido(QStringLiteral("O arquivo escolhido não é um evento de NF-e: "), arquivo);
        if (r == TLeitura::Lido)
            danfe.ImprimirEVENTO();
        return;
    }
    case TTipoArquivoFiscal::Inutilizacao: {
        const TLeitura r = Ler([&] { return nfe.InutNFe().LerXML(arquivo); });
        if (r == TLeitura::NaoReconhecido)
            NaoReconhecido(QStringLiteral("O arquivo escolhido não é uma inutilização de NF-e: "), arquivo);
        if (r == TLeitura::Lido)
            danfe.ImprimirINUTILIZACAO();
        return;
    }
    case TTipoArquivoFiscal::NFe:
        break;
    }

    const TLeitura r = Ler([&] { return nfe.NotasFiscais().LoadFromFile(arquivo) && nfe.NotasFiscais().Count() > 0; });
    if (r == TLeitura::NaoReconhecido)
        NaoReconhecido(QStringLiteral("O arquivo escolhido não é uma NF-e: "), arquivo);
    // Covers both other outcomes; for a refused file Ler has already shown the message.
    if (r != TLeitura::Lido)
        return;
    // The layout is asked for only once a note has been read, so a wrong file costs the user no
    // extra question. Events and voidings returned earlier and never reach this choice.
    TfrmLayoutDANFE layout(dono);
    if (plat::ExecModal(&layout) != QDialog::Accepted)
        return;
    danfe.SetTipoDANFE(layout.Layout());
    danfe.ImprimirDANFE();
}
