#include "frmLancamentosProdutos.h"

#include "ModuloProvisorio.h"
#include "frmControleMesa.h"

#include <Abortar.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmLancamentosProdutos::TfrmLancamentosProdutos(TfrmControleMesa* mapa, const QString& tipo)
    : plat::TDialogo(mapa), m_mapa(mapa)
{
    Q_UNUSED(tipo);
    setObjectName(QStringLiteral("frmLancamentosProdutos"));
    setWindowTitle(QStringLiteral("Lançamento de Produtos"));
    sModoRetorno = m_mapa->rbMesa->isChecked() ? QStringLiteral("Mesa") : QStringLiteral("Comanda");
    auto* layout = new QVBoxLayout(this);
    lbMesa = new QLabel(this);
    const TLinhaMapa* l = m_mapa->Atual();
    lbMesa->setText((m_mapa->rbMesa->isChecked() ? QStringLiteral("MESA ") : QStringLiteral("COMANDA "))
                    + (l ? QString::number(l->nro_mesa) : QString()));
    auto* aviso = new QLabel(MensagemModuloIndisponivel() + QStringLiteral("\n[Esc] volta ao mapa."), this);
    layout->addWidget(lbMesa);
    layout->addWidget(aviso);
    resize(480, 200);
}

void TfrmLancamentosProdutos::Sair()
{
    const TLinhaMapa* l = m_mapa->Atual();
    sMesaRetorno = l ? QString::number(l->nro_mesa) : m_mapa->edMesa->text();
    m_mapa->Reiniciar = true;
    reject();
    m_mapa->reject();
}

void TfrmLancamentosProdutos::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        plat::ExecutarComando([this] { Sair(); });
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}
