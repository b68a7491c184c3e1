/*
 * Shows the printer drivers' messages in a Qt dialog. InstalarTelasECF registers a factory that
 * wraps each dialog in an adapter; messages arrive through Pintar, which sizes and redraws the
 * window, while keys and close requests go back through the callbacks in m_eventos. The driver can
 * refuse a close by the user, but Fechar goes ahead without asking.
 */
#include "frmMsgAguardeECF.h"

#include <VOZaECFDono.h>

#include <Modal.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

// The program's main window, when it is shown.
QWidget* janelaPrincipal()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

class JanelaMsg : public IVOZaECFJanelaMsg {
public:
    explicit JanelaMsg(std::unique_ptr<TfrmMsgAguardeECF> f) : m_form(std::move(f)) {}

    void MostrarModal(const std::function<void()>& aoMostrar) override
    {
        // The procedure starts from inside the window's own loop, once it is up.
        auto* timer = new QTimer(m_form.get());
        timer->setSingleShot(true);
        timer->setInterval(3);
        QObject::connect(timer, &QTimer::timeout, m_form.get(), [timer, aoMostrar] {
            timer->deleteLater();
            aoMostrar();
        });
        timer->start();
        plat::ExecModal(m_form.get());
    }
    void Mostrar() override { m_form->show(); }
    void Fechar() override { m_form->Fechar(); }
    bool Visivel() const override { return m_form->isVisible(); }
    void Pintar(const QString& texto, bool processarEventos) override
    {
        m_form->Pintar(texto);
        // Pintar has already redrawn synchronously; processing events here lets queued key presses
        // reach the dialog while the caller holds the thread.
        if (processarEventos)
            QCoreApplication::processEvents();
    }
    // The next Pintar then finds a size difference and measures and centres the window again.
    void Encolher() override { m_form->resize(0, 0); }

private:
    std::unique_ptr<TfrmMsgAguardeECF> m_form;
};

class TelasQtECF : public IVOZaECFTelas {
public:
    bool JanelaPrincipalVisivel() const override { return janelaPrincipal() != nullptr; }
    std::unique_ptr<IVOZaECFJanelaMsg> CriarJanelaMsg(const IVOZaECFDono& dono, TVOZaECFJanelaMsgEventos eventos) override
    {
        return std::make_unique<JanelaMsg>(std::make_unique<TfrmMsgAguardeECF>(
            dono.FormMsgColor(), dono.FormMsgFonte(), dono.FormMsgCorFonte(), std::move(eventos)));
    }
};

}  // namespace

TfrmMsgAguardeECF::TfrmMsgAguardeECF(const QColor& cor, const QFont& fonte, const QColor& corFonte,
                                     TVOZaECFJanelaMsgEventos eventos)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_cor(cor),
      m_corFonte(corFonte), m_eventos(std::move(eventos))
{
    setFont(fonte);
    setFocusPolicy(Qt::StrongFocus);
    // Sized by the first message painted.
    resize(0, 0);
}

void TfrmMsgAguardeECF::Pintar(const QString& texto)
{
    m_texto = texto;
    m_texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    raise();
    activateWindow();
    setFocus();
    const QFontMetrics fm(font());
    const QRect medida = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, m_texto);
    const int largura = medida.width() + 20;
    const int altura = medida.height() + 10;
    // Differences of up to 4 pixels are ignored, so the window does not jitter as the text
    // changes: at 200 wide, a message needing 203 leaves it alone and one needing 205 resizes it.
    if (qAbs(largura - width()) > 4 || qAbs(altura - height()) > 4) {
        resize(largura, altura);
        centrar();
    }
    repaint();
}

void TfrmMsgAguardeECF::Fechar()
{
    // The base done is called because close() and reject() both consult podeFechar and could be
    // refused.
    QDialog::done(QDialog::Accepted);
    hide();
}

void TfrmMsgAguardeECF::centrar()
{
    QRect area;
    if (const QWidget* principal = janelaPrincipal())
        area = principal->frameGeometry();
    else if (const QScreen* tela = QGuiApplication::primaryScreen())
        area = tela->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmMsgAguardeECF::keyPressEvent(QKeyEvent* e)
{
    // Zero means nothing to report, as for an arrow key, which has no text. Letters go out in
    // upper case: 'a' (97) becomes 65.
    quint16 tecla = 0;
    const QString t = e->text();
    if (!t.isEmpty())
        tecla = t.at(0).unicode();
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        tecla = 13;
    else if (e->key() == Qt::Key_Escape)
        tecla = 27;
    if (tecla >= 'a' && tecla <= 'z')
        tecla = quint16(tecla - 'a' + 'A');
    if (tecla && m_eventos.aoTeclar)
        m_eventos.aoTeclar(tecla);
    // The base handler is not called, so Escape does not reject the dialog by itself.
    e->accept();
}

void TfrmMsgAguardeECF::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_corFonte);
    p.setBrush(m_cor);
    // A one-pixel outline extends past the rectangle's width and height, so without the -1 the
    // right and bottom edges would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(QRect(10, 5, qMax(0, width() - 10), qMax(0, height() - 5)), Qt::AlignLeft | Qt::AlignTop, m_texto);
}

void TfrmMsgAguardeECF::closeEvent(QCloseEvent* e)
{
    // Without a callback closing is allowed. QDialog::closeEvent calls reject() on a visible
    // dialog, so podeFechar may be asked twice for one close.
    if (m_eventos.podeFechar && !m_eventos.podeFechar())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TfrmMsgAguardeECF::reject()
{
    if (!m_eventos.podeFechar || m_eventos.podeFechar())
        QDialog::reject();
}

namespace ecfui {

void InstalarTelasECF()
{
    // Static, so the address handed over stays valid after this function returns.
    static TelasQtECF telas;
    DefinirTelasECF(&telas);
}

}  // namespace ecfui
