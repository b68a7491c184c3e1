/*
 * Edits one product category and lets the user pick its picture from a grid of the PNG files in
 * the icon folder. The constructor reads that folder once, and each grid item carries the path of
 * its file. A click goes through EscolherIcone(), which writes the path to the record's
 * arquivo_img column and shows the picture. EstadoMudou() redraws the preview from that same
 * column whenever the state changes, so the record, not the grid, decides what is displayed.
 */
#include "frmDetalheCategoria.h"

#include "ApoioCadastros.h"
#include "Projeto.h"

#include <Abortar.h>
#include <PastaPrograma.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDetalheCategoria::TfrmDetalheCategoria(QWidget* sender, int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("categoria"), QStringLiteral("emp_001"), QStringLiteral("cat_001"),
                                QStringLiteral("sit_001"), id_tabela, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheCategoria"));
    setWindowTitle(QStringLiteral("Cadastro de Categoria"));
    auto* principal = new QHBoxLayout(pnPrincipal);
    auto* esquerda = new QVBoxLayout;
    auto* campos = new QFormLayout;
    edDescricao = cadastros::NovoCampo(campos, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edDescricao->setMaxLength(40);
    edDepartamento = cadastros::NovoCampo(campos, QStringLiteral("edDepartamento"), QStringLiteral("Departamento (balança)"));
    ckExibirIcone = new QCheckBox(QStringLiteral("Exibir Imagem"));
    campos->addRow(QString(), ckExibirIcone);
    esquerda->addLayout(campos);
    imgIcone = new QLabel;
    imgIcone->setFixedSize(64, 64);
    // The preview is stretched to the fixed 64 x 64 square, whatever the size of the file.
    imgIcone->setScaledContents(true);
    esquerda->addWidget(imgIcone);
    pasta_imagens = QDir::toNativeSeparators(PastaIcones());
    lbPastaImagens = new QLabel(
        QStringLiteral("Formato obrigatório: PNG\nDimensões ideais: 64 x 64\nPasta de imagens:\n%1").arg(pasta_imagens));
    lbPastaImagens->setWordWrap(true);
    esquerda->addWidget(lbPastaImagens);
    btAbrirPasta = new QPushButton(QStringLiteral("Abrir pasta de imagens"));
    esquerda->addWidget(btAbrirPasta);
    esquerda->addStretch();
    principal->addLayout(esquerda, 1);
    grIcones = new QListWidget;
    grIcones->setObjectName(QStringLiteral("grIcones"));
    grIcones->setViewMode(QListView::IconMode);
    grIcones->setIconSize(QSize(64, 64));
    grIcones->setResizeMode(QListView::Adjust);
    principal->addWidget(grIcones, 2);

    const QDir pasta(PastaIcones());
    // The grid holds PNG files only, in name order. A missing folder gives an empty list, and so
    // an empty grid rather than an error.
    for (const QString& nome : pasta.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QString arquivo = pasta.filePath(nome);
        const QImage imagem = cadastros::LerImagem(arquivo);
        // A file with the right extension that cannot be read as an image is left out, so it can't
        // be offered as a choice.
        if (imagem.isNull())
            continue;
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(imagem)), QString(), grIcones);
        // The item shows no text: the path travels as user data for EscolherIcone(), and the file
        // name appears as the tooltip.
        item->setData(Qt::UserRole, arquivo);
        item->setToolTip(nome);
    }
    connect(grIcones, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        plat::ExecutarComando([this, item] { EscolherIcone(grIcones->row(item)); });
    });
    connect(btAbrirPasta, &QPushButton::clicked, this, [this] { btAbrirPastaClick(); });

    // Each entry names a table, its category column and its company column, which differ between
    // the two tables.
    usos = {{QStringLiteral("materiais"), QStringLiteral("cat_001"), QStringLiteral("emp_001")},
            {QStringLiteral("promocao"), QStringLiteral("id_categoria"), QStringLiteral("id_empresa")}};
    VincularCampo(QStringLiteral("cat_002"), edDescricao, QStringLiteral("Descrição"), true);
    VincularCampo(QStringLiteral("codigo_departamento_balanca"), edDepartamento, QStringLiteral("Departamento (balança)"),
                  false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("b_exibir_icone"), ckExibirIcone, QStringLiteral("Exibir Imagem"));
    EditsValidacao << grIcones;
    DefinirTamanho(720, 360);
    RegistroMontado();
}

QString TfrmDetalheCategoria::PastaIcones()
{
    return plat::CaminhoPrograma(QStringLiteral("Imagens/categoria/"));
}

void TfrmDetalheCategoria::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("usu_001_1"), Projeto.iUsuario);
    qrCadastro->definir(QStringLiteral("dat_001_1"), QDateTime::currentDateTime());
    qrCadastro->definir(QStringLiteral("cat_003"), 1);
    qrCadastro->definir(QStringLiteral("b_exibir_icone"), false);
}

// Does nothing outside editing or inserting, or when the row is not in the grid, such as -1.
// Otherwise the choice changes the record in hand and the preview together.
void TfrmDetalheCategoria::EscolherIcone(int linha)
{
    const TEstado e = Estado();
    if ((e != TEstado::Editando && e != TEstado::Inserindo) || linha < 0 || linha >= grIcones->count())
        return;
    const QString arquivo = grIcones->item(linha)->data(Qt::UserRole).toString();
    // The file is read again here, since it may have been removed or replaced after the grid was
    // filled.
    if (cadastros::LerImagem(arquivo).isNull()) {
        cadastros::AvisarImagemInvalida();
        plat::Abort();
    }
    // What is kept is the path built from the icon folder, not just the file name.
    qrCadastro->definir(QStringLiteral("arquivo_img"), arquivo);
    MostrarIcone(arquivo);
}

void TfrmDetalheCategoria::btAbrirPastaClick()
{
    // Creates the folder, with its parents, when it does not exist yet, so the file manager has
    // something to open.
    QDir().mkpath(PastaIcones());
    cadastros::AbrirPastaNoGerenciador(PastaIcones());
}

void TfrmDetalheCategoria::EstadoMudou()
{
    // Called by the base before this form's widgets exist.
    if (!imgIcone)
        return;
    // Without a record the path is empty, and the preview is cleared.
    MostrarIcone(TemRegistro() ? plat::VariantTexto(qrCadastro->valor(QStringLiteral("arquivo_img"))) : QString());
}

// A path that gives no readable image clears the label, so the picture of the previous record does
// not stay behind.
void TfrmDetalheCategoria::MostrarIcone(const QString& arquivo)
{
    const QImage imagem = cadastros::LerImagem(arquivo);
    if (imagem.isNull())
        imgIcone->clear();
    else
        imgIcone->setPixmap(QPixmap::fromImage(imagem));
}
