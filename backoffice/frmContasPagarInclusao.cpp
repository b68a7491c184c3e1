/*
 * Enters a payable invoice in two stages: the header fields generate a list of instalments, which
 * can be adjusted in the grid, and confirming checks and posts both together. cdsParcelas is the
 * real data and the grid only a view of it: edits are written to the list, then the grid is
 * redrawn from it. A list that is not empty also means unposted work, which is what makes leaving
 * the form ask first. Header changes made after generating do not reach the instalments until they
 * are generated again.
 */
#include "frmContasPagarInclusao.h"

#include "ApoioFormularios.h"
#include "CodigoComBusca.h"
#include "EdicaoNumero.h"
#include "GradeCampos.h"

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Relogio.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

}  // namespace

TfrmContasPagarInclusao::TfrmContasPagarInclusao(QWidget* sender, int usuario, int id_Fornecedor, const Decimal& Valores,
                                                 int Nota)
    : TfrmModelo(sender), id_usuario(usuario)
{
    setObjectName(QStringLiteral("frmContasPagarInclusao"));
    setWindowTitle(QStringLiteral("Contas a Pagar - Inclusão"));
    DefinirTamanho(900, 560);
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* topo = new QHBoxLayout();
    layout->addLayout(topo);
    auto* campos = new QWidget(pnPrincipal);
    topo->addWidget(campos, 1);
    TGradeCampos g(campos, 2);
    edEmissao = g.Campo<QDateEdit>(QStringLiteral("Emissão:"), "edEmissao");
    edEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edEmissao->setCalendarPopup(true);
    edEmissao->setDate(plat::Hoje());
    QPushButton* btBuscaFornecedor = nullptr;
    edFornecedor = g.TextoComBusca(QStringLiteral("Fornecedor:"), "edFornecedor", btBuscaFornecedor, "btBuscaFornecedor");
    lbFornecedor = apoio::NovoNomeado<QLabel>(campos, "lbFornecedor");
    g.ColocarSozinho(lbFornecedor, 2);
    QPushButton* btBuscaConta = nullptr;
    edConta = g.TextoComBusca(QStringLiteral("Conta:"), "edConta", btBuscaConta, "btBuscaConta");
    lbConta = apoio::NovoNomeado<QLabel>(campos, "lbConta");
    g.ColocarSozinho(lbConta, 2);
    edNota = g.Texto(QStringLiteral("Nota:"), "edNota");
    edNota->setMaxLength(10);
    edHistorico = g.Texto(QStringLiteral("Histórico:"), "edHistorico");
    edHistorico->setMaxLength(150);
    edValorNota = g.Campo<TEdicaoNumero>(QStringLiteral("Valor da nota:"), "edValorNota");
    cbEspecie = g.Campo<QComboBox>(QStringLiteral("Espécie:"), "cbEspecie");
    cbEspecie->addItems(cpagar::Especies());
    cbEspecie->setCurrentIndex(0);
    edQtdPrestacoes = g.Campo<QSpinBox>(QStringLiteral("Qtd. prestações:"), "edQtdPrestacoes");
    // Zero can be typed here and is refused by btGerarClick(), with a message, instead of being
    // blocked by the field.
    edQtdPrestacoes->setRange(0, 999);
    edQtdPrestacoes->setValue(1);
    btGerar = apoio::NovoNomeado<QPushButton>(campos, "btGerar");
    btGerar->setText(QStringLiteral("Gerar"));
    // Buttons in a QDialog are auto-default, so Enter in a field could press this one and replace
    // instalments already adjusted by hand.
    btGerar->setAutoDefault(false);
    g.ColocarSozinho(btGerar);
    auto* lado = new QVBoxLayout();
    topo->addLayout(lado);
    btImagem = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btImagem");
    btImagem->setText(QStringLiteral("Selecione uma imagem"));
    btImagem->setAutoDefault(false);
    imgConta = apoio::NovoNomeado<QLabel>(pnPrincipal, "imgConta");
    imgConta->setFixedSize(180, 180);
    imgConta->setFrameShape(QFrame::Box);
    lado->addWidget(btImagem);
    lado->addWidget(imgConta);
    // The lookups tie together the edit, label and button of each code, so all three have to exist
    // by now. Their codigo is what the confirmation reads, not the text in the edit.
    buscaFornecedor = BuscaFornecedor(edFornecedor, lbFornecedor, btBuscaFornecedor, false);
    buscaConta = BuscaConta(edConta, lbConta, btBuscaConta);

    grdParcelas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdParcelas");
    grdParcelas->setColumnCount(5);
    grdParcelas->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"),
                                            QStringLiteral("Espécie"), QStringLiteral("Valor"), QStringLiteral("Histórico")});
    grdParcelas->verticalHeader()->setVisible(false);
    grdParcelas->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(grdParcelas, 1);
    lbTotal = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotal");
    lbTotal->setAlignment(Qt::AlignRight);
    layout->addWidget(lbTotal);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    connect(btGerar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btGerarClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btImagem, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btImagemClick(); }); });
    // reject() is virtual, so this reaches the form's own override and its question about unposted
    // instalments.
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdParcelas, &QTableWidget::cellChanged, this, [this](int l, int c) { gradeMudou(l, c); });

    // Values handed over by the caller are applied only when positive; zero leaves the field as it
    // was built, for the user to fill in.
    if (id_Fornecedor > 0)
        buscaFornecedor->Definir(id_Fornecedor);
    if (Valores.sinal() > 0)
        edValorNota->definirValor(Valores);
    if (Nota > 0)
        edNota->setText(QString::number(Nota));
    preencherGrade();
}

TfrmContasPagarInclusao::~TfrmContasPagarInclusao() = default;

Decimal TfrmContasPagarInclusao::Total() const
{
    Decimal t;
    for (const cpagar::TParcelaPagar& p : cdsParcelas)
        t += p.valor;
    return t;
}

// Rebuilds every row from cdsParcelas. The flag is needed because setItem() emits cellChanged,
// which would send gradeMudou() back into the list and into this method for each cell. Items and
// combo boxes belong to the table, which deletes the old ones when they are replaced.
void TfrmContasPagarInclusao::preencherGrade()
{
    m_preenchendo = true;
    grdParcelas->setRowCount(int(cdsParcelas.size()));
    for (int i = 0; i < cdsParcelas.size(); ++i) {
        const cpagar::TParcelaPagar& p = cdsParcelas.at(i);
        grdParcelas->setItem(i, 0, new QTableWidgetItem(p.data_vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        grdParcelas->setItem(i, 1, new QTableWidgetItem(p.documento));
        auto* especie = new QComboBox(grdParcelas);
        especie->addItems(cpagar::Especies());
        // Set before the signal is connected, so showing the stored value does not count as a
        // change by the user.
        especie->setCurrentIndex(p.especie);
        // Captures the row number, not a reference to the instalment, since the list can be
        // replaced as a whole; the bound check covers a combo box outliving its row. The kind is
        // written straight to the list, as it changes neither the total nor another cell.
        connect(especie, &QComboBox::currentIndexChanged, this, [this, i](int e) {
            if (i < cdsParcelas.size())
                cdsParcelas[i].especie = e;
        });
        grdParcelas->setCellWidget(i, 2, especie);
        auto* valor = new QTableWidgetItem(p.valor.paraTextoBrasil(2));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdParcelas->setItem(i, 3, valor);
        grdParcelas->setItem(i, 4, new QTableWidgetItem(p.descricao));
    }
    lbTotal->setText(QStringLiteral("Valor Total: ") + Total().paraTextoBrasil(2));
    m_preenchendo = false;
}

// Takes a typed cell into the instalment. Text that cannot be read is dropped: with "31/02/2024"
// the date is invalid, the instalment keeps its old one and the final redraw puts that back in the
// cell. Column 2 holds a combo box and has its own handler.
void TfrmContasPagarInclusao::gradeMudou(int linha, int coluna)
{
    if (m_preenchendo || linha < 0 || linha >= cdsParcelas.size() || !grdParcelas->item(linha, coluna))
        return;
    cpagar::TParcelaPagar& p = cdsParcelas[linha];
    const QString texto = grdParcelas->item(linha, coluna)->text().trimmed();
    switch (coluna) {
    case 0: {
        const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            p.data_vencimento = d;
        break;
    }
    case 1:
        p.documento = texto.left(20);
        break;
    case 3: {
        bool ok = false;
        const Decimal v = Decimal::deTextoBrasil(texto, &ok);
        // Rounded to cents as it is stored, so the sum compared on confirming is the sum of the
        // values shown.
        if (ok)
            p.valor = v.arredondado(2);
        break;
    }
    case 4:
        p.descricao = texto.left(150);
        break;
    default:
        break;
    }
    // Runs even when the input was refused, to restore the cell, and also refreshes the total. The
    // filling flag keeps this redraw from calling the handler again.
    preencherGrade();
}

// Replaces the whole list, so adjustments made in the grid are lost when it is pressed again. The
// count and the value are checked first, which leaves the existing instalments untouched when
// either is refused.
void TfrmContasPagarInclusao::btGerarClick()
{
    if (edQtdPrestacoes->value() <= 0) {
        avisar(QStringLiteral("Quantidade de parcelas inválida!"));
        edQtdPrestacoes->setFocus();
        return;
    }
    if (edValorNota->valor().sinal() <= 0) {
        avisar(QStringLiteral("Valor inválido!"));
        edValorNota->setFocus();
        return;
    }
    cdsParcelas = cpagar::GerarParcelas(edEmissao->date(), edNota->text(), cbEspecie->currentIndex(), edValorNota->valor(),
                                        edQtdPrestacoes->value(), edHistorico->text());
    preencherGrade();
}

// The checks run in order and the first failure shows its message, focuses its field and stops,
// with nothing posted and the instalments kept.
void TfrmContasPagarInclusao::btConfirmaClick()
{
    if (cdsParcelas.isEmpty()) {
        avisar(QStringLiteral("Não foi gerada nenhuma parcela!"));
        btGerar->setFocus();
        return;
    }
    // Tests the code held by the lookup, so a supplier counts as missing while that code is zero
    // or negative, whatever the edit shows.
    if (buscaFornecedor->codigo <= 0) {
        avisar(QStringLiteral("Não foi informado o fornecedor!"));
        edFornecedor->setFocus();
        return;
    }
    if (buscaConta->codigo <= 0) {
        avisar(QStringLiteral("Não foi informada a conta!"));
        edConta->setFocus();
        return;
    }
    if (edNota->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("Não foi informado o número da nota!"));
        edNota->setFocus();
        return;
    }
    bool ok = false;
    // The field accepts ten characters, but the number has to fit an int: "2147483647" passes,
    // while "9999999999" fails the conversion and is refused, as is text with letters.
    const int nota = edNota->text().trimmed().toInt(&ok);
    if (!ok) {
        avisar(QStringLiteral("Número da nota inválido!"));
        edNota->setFocus();
        return;
    }
    // Catches both grid edits and a header value changed after generating. Instalments of 33,33,
    // 33,33 and 33,34 match an invoice of 100,00; lowering one 33,33 to 33,30 makes 99,97 and is
    // refused. Both sides are rounded so that digits beyond the cents do not count.
    if (Total().arredondado(2) != edValorNota->valor().arredondado(2)) {
        avisar(QStringLiteral("O valor informado é diferente do total das parcelas!"));
        edValorNota->setFocus();
        return;
    }
    cpagar::TContaPagarInclusao c;
    c.id_fornecedor = buscaFornecedor->codigo;
    c.id_conta = buscaConta->codigo;
    // The issue date is stored with the time at midnight, since the field holds only a date.
    c.data = QDateTime(edEmissao->date(), QTime(0, 0));
    c.nota = nota;
    c.valor_nota = edValorNota->valor();
    c.id_usuario = id_usuario;
    c.imagem = imagem;
    // Should this throw, the lines below do not run: the instalments stay in the form and it
    // remains open.
    cpagar::IncluirContasPagar(c, cdsParcelas);
    // Emptied before closing, because podeSair() takes a list with rows for unposted work and
    // would ask about instalments just posted.
    cdsParcelas.clear();
    preencherGrade();
    Confirmar();
}

// Loads the invoice picture in steps, and the member is assigned only after the last check, so a
// refused file leaves the earlier picture in place. False means a message was already shown.
bool TfrmContasPagarInclusao::CarregarImagem(const QString& arquivo)
{
    QFile f(arquivo);
    // The size is tested before reading, so an oversized file is never brought into memory; a file
    // of exactly the limit is accepted. A missing file has size 0, passes here and is reported by
    // the failed open below.
    if (f.size() > cpagar::kTamanhoMaximoImagem) {
        avisar(QStringLiteral("A imagem selecionada é maior que 5 MB!"));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        avisar(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(arquivo));
        return false;
    }
    const QByteArray dados = f.readAll();
    // Returns the error text to show, empty when the data is accepted.
    const QString erro = cpagar::VerificarImagem(dados);
    if (!erro.isEmpty()) {
        avisar(erro);
        return false;
    }
    // The bytes are kept exactly as read, and these are what is posted. The pixmap is only a
    // preview, scaled to fit the 180 by 180 label: a picture of 800 by 400 is shown as 180 by 90.
    imagem = dados;
    QPixmap p;
    p.loadFromData(imagem);
    imgConta->setPixmap(p.scaled(imgConta->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void TfrmContasPagarInclusao::btImagemClick()
{
    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Selecione a imagem"),
                                                       QStringLiteral("Imagens|*.png;*.jpg;*.jpeg;*.bmp;*.gif"));
    if (!arquivo.isEmpty())
        CarregarImagem(arquivo);
}

// Decides by the instalments alone: header fields filled in without generating are discarded
// without a question. True means the form may close.
bool TfrmContasPagarInclusao::podeSair()
{
    if (cdsParcelas.isEmpty())
        return true;
    return plat::PerguntarSimNao(kAtencao, QStringLiteral("As informações geradas ainda não foram lançadas. Gostaria de sair sem salvar?"));
}

// The flag is up while the base class closes the dialog, so a close event or a second reject() set
// off by that does not ask again. It is lowered afterwards so that a later attempt to leave asks
// as usual.
void TfrmContasPagarInclusao::reject()
{
    if (m_saindo || !podeSair())
        return;
    m_saindo = true;
    TfrmModelo::reject();
    m_saindo = false;
}

// Closing the window itself arrives here instead of at the Cancel button. Ignoring the event keeps
// the form open with its instalments. With the flag up, reject() has already had the answer and
// the question is skipped.
void TfrmContasPagarInclusao::closeEvent(QCloseEvent* e)
{
    if (!m_saindo && !podeSair()) {
        e->ignore();
        return;
    }
    TfrmModelo::closeEvent(e);
}
