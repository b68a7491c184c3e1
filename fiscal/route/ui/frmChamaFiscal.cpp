/*
 * Builds a fixed-size dialog of up to four picture buttons and reports which one was picked. The
 * settings go into a TMenuFiscal, which decides the visible panels, the window size, the SAT
 * caption and the keys; the form applies its answers. The constructor creates the widgets first,
 * then FormCreate lays out the visible panels. Clicks and keys meet in Escolher, which stores the
 * route code and confirms the dialog, while a closing key cancels it.
 */
#include "frmChamaFiscal.h"

#include <ConfigArquivo.h>
#include <PastaPrograma.h>

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, outside any namespace.
static void IniciarImagensMenuFiscal()
{
    Q_INIT_RESOURCE(imagens_menu_fiscal);
}

namespace {

QString ArquivoConfig() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

// The program's own picture of a route, drawn for it and carried in it.
QPixmap FiguraDoPrograma(const QString& nome)
{
    // Has to run before the ":/" path is opened: without it the linker can leave the resources out
    // and the SVG is not found.
    IniciarImagensMenuFiscal();
    QSvgRenderer desenho(QStringLiteral(":/imagens/") + nome + QStringLiteral(".svg"));
    // A name with no drawing gives a null pixmap, and Imagem then leaves the button without an
    // icon.
    if (!desenho.isValid())
        return QPixmap();
    QImage figura(257, 209, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the drawing is laid over
    // it.
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    desenho.render(&pintor);
    pintor.end();
    return QPixmap::fromImage(figura);
}

// A picture of the program folder's images (the shop's own artwork) wins over the program's own.
QToolButton* Imagem(QWidget* pai, const QString& nome, const QString& arquivo)
{
    auto* b = new QToolButton(pai);
    // The name also picks the built-in SVG further down, so renaming a button loses its fallback
    // picture.
    b->setObjectName(nome);
    b->setAutoRaise(true);
    b->setFixedSize(257, 209);
    b->setIconSize(QSize(257, 209));
    b->setCursor(Qt::PointingHandCursor);
    // Without focus the button cannot take key presses such as Space, and they reach the window's
    // keyPressEvent.
    b->setFocusPolicy(Qt::NoFocus);
    QPixmap figura;
    if (!figura.load(plat::CaminhoPrograma(QStringLiteral("imagens/") + arquivo)))
        figura = FiguraDoPrograma(nome);
    if (!figura.isNull())
        b->setIcon(QIcon(figura));
    return b;
}

// Stacks the caption over the picture in a fixed-size frame. Both are reparented to the frame,
// which then owns them: the captions arrive with no parent, the pictures as children of the
// dialog.
QFrame* Painel(QWidget* pai, const QString& nome, QLabel* rotulo, QToolButton* imagem)
{
    auto* p = new QFrame(pai);
    p->setObjectName(nome);
    p->setFixedSize(TMenuFiscal::LarguraPainel, TMenuFiscal::AlturaPainel);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 8, 0, 8);
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setBold(true);
    fonte.setPixelSize(29);
    rotulo->setFont(fonte);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setStyleSheet(QStringLiteral("color: navy;"));
    rotulo->setParent(p);
    imagem->setParent(p);
    l->addWidget(rotulo);
    l->addWidget(imagem, 1, Qt::AlignCenter);
    return p;
}

}  // namespace

TConfigMenuFiscal LerConfigMenuFiscal(const QString& arquivoConfig)
{
    TConfigMenuFiscal c;
    c.UtilizaSAT = LerConfigLogico(QStringLiteral("CKUTILIZASAT"), arquivoConfig, false);
    c.UtilizaNFE = LerConfigLogico(QStringLiteral("CKUTILIZANFE"), arquivoConfig, false);
    c.UtilizaECF = LerConfigLogico(QStringLiteral("CKUTILIZAECF"), arquivoConfig, false);
    c.TipoSisSAT = LerConfigInteiro(QStringLiteral("RGTIPOSISSAT"), arquivoConfig, 0);
    return c;
}

TfrmChamaFiscal::TfrmChamaFiscal(QWidget* owner) : TfrmChamaFiscal(owner, LerConfigMenuFiscal(ArquivoConfig())) {}

TfrmChamaFiscal::TfrmChamaFiscal(QWidget* owner, const TConfigMenuFiscal& config) : plat::TDialogo(owner), m_menu(config)
{
    setObjectName(QStringLiteral("frmChamaFiscal"));
    setWindowTitle(QStringLiteral("Menu fiscal"));
    // A single border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    imgNaoFiscal = Imagem(this, QStringLiteral("imgNaoFiscal"), QStringLiteral("imgNaoFiscal.png"));
    imgSAT = Imagem(this, QStringLiteral("imgSAT"), QStringLiteral("imgSAT.png"));
    imgNFCe = Imagem(this, QStringLiteral("imgNFCe"), QStringLiteral("imgNFCe.png"));
    imgECF = Imagem(this, QStringLiteral("imgECF"), QStringLiteral("imgECF.png"));
    imgMFE = Imagem(this, QStringLiteral("imgMFE"), QStringLiteral("imgMFE.png"));
    // Outside any panel or layout, it would otherwise show in the dialog's top-left corner;
    // FormCreate only borrows its icon.
    imgMFE->hide();
    lbSat = new QLabel(QStringLiteral("SAT FISCAL (3)"));
    lbSat->setObjectName(QStringLiteral("lbSat"));
    pnImpressora = Painel(this, QStringLiteral("pnImpressora"), new QLabel(QStringLiteral("IMPRESSORA (2)")), imgNaoFiscal);
    pnSAT = Painel(this, QStringLiteral("pnSAT"), lbSat, imgSAT);
    pnNFCE = Painel(this, QStringLiteral("pnNFCE"), new QLabel(QStringLiteral("NFC-e (4)")), imgNFCe);
    pnECF = Painel(this, QStringLiteral("pnECF"), new QLabel(QStringLiteral("ECF (5)")), imgECF);

    connect(imgNaoFiscal, &QToolButton::clicked, this, [this] { imgNaoFiscalClick(); });
    connect(imgSAT, &QToolButton::clicked, this, [this] { imgSATClick(); });
    connect(imgMFE, &QToolButton::clicked, this, [this] { imgSATClick(); });
    connect(imgNFCe, &QToolButton::clicked, this, [this] { imgNFCeClick(); });
    connect(imgECF, &QToolButton::clicked, this, [this] { imgECFClick(); });
    // Runs last, since it uses the panels, lbSat and the icons made above.
    FormCreate();
}

void TfrmChamaFiscal::FormCreate()
{
    Tag = 0;
    forma_selecionada.clear();
    pnImpressora->setVisible(m_menu.ImpressoraVisivel);
    pnSAT->setVisible(m_menu.SATVisivel);
    pnNFCE->setVisible(m_menu.NFCEVisivel);
    pnECF->setVisible(m_menu.ECFVisivel);

    // The visible panels flow left to right, two to a row when the window holds two columns.
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(5, 5, 5, 5);
    grade->setSpacing(0);
    // The 10 is the left and right margin of 5 each: a Largura of exactly LarguraPainel + 10 gives
    // one column, anything wider gives two.
    const int colunas = m_menu.Largura > TMenuFiscal::LarguraPainel + 10 ? 2 : 1;
    int posicao = 0;
    for (QFrame* p : {pnImpressora, pnSAT, pnNFCE, pnECF}) {
        // The dialog is not shown yet, so isVisible would be false for every panel; isVisibleTo
        // tells which ones will appear with it. Hidden panels take no cell: with pnImpressora
        // shown and pnSAT hidden, pnNFCE gets position 1, which is row 0, column 1 in two columns.
        if (p->isVisibleTo(this)) {
            grade->addWidget(p, posicao / colunas, posicao % colunas, Qt::AlignLeft | Qt::AlignTop);
            ++posicao;
        }
    }
    setFixedSize(m_menu.Largura, m_menu.Altura);

    lbSat->setText(m_menu.RotuloSAT);
    // Only the picture changes; the button stays imgSAT, so an MF-e choice still yields "SAT".
    if (m_menu.ImagemMFE)
        imgSAT->setIcon(imgMFE->icon());
}

void TfrmChamaFiscal::FormShow()
{
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        // Half the window's size is taken off the area's centre to get the top-left corner: centre
        // x 960 and width 600 give 660.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmChamaFiscal::Escolher(const QString& forma)
{
    // Stored before Confirmar, so the code is in place when the dialog closes.
    forma_selecionada = forma;
    Confirmar();
}

void TfrmChamaFiscal::imgNaoFiscalClick() { Escolher(QStringLiteral("IMP")); }
void TfrmChamaFiscal::imgSATClick() { Escolher(QStringLiteral("SAT")); }
void TfrmChamaFiscal::imgNFCeClick() { Escolher(QStringLiteral("NFCE")); }
void TfrmChamaFiscal::imgECFClick() { Escolher(QStringLiteral("ECF")); }

void TfrmChamaFiscal::FormKeyDown(int tecla)
{
    // Closing keys are tested first; a key with no route is ignored and the dialog stays open.
    if (TMenuFiscal::FechaSemEscolha(tecla)) {
        Cancelar();
        return;
    }
    const QString forma = m_menu.FormaPorTecla(tecla);
    if (!forma.isEmpty())
        Escolher(forma);
}

void TfrmChamaFiscal::keyPressEvent(QKeyEvent* e)
{
    FormKeyDown(e->key());
    // Accepted without calling the base class, so its own Esc and Enter handling does not run and
    // the key does not travel on to the parent.
    e->accept();
}
