/*
 * Shows a status window that runs the caller's job once from the event loop, keeps any exception
 * it throws and then closes as confirmed, so only falha() tells the caller that the job failed.
 */
#include "frmProgressoImpressao.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TfrmProgressoImpressao::TfrmProgressoImpressao(const QString& texto, std::function<void()> trabalho, QWidget* parent)
    : TDialogo(parent), m_trabalho(std::move(trabalho))
{
    setObjectName(QStringLiteral("frmProgressoImpressao"));
    setWindowTitle(QStringLiteral("Aguarde"));
    // The job closes it; the operator cannot leave it halfway.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    lblStatus = new QLabel(texto);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblStatus);
    setMinimumSize(320, 90);
}

void TfrmProgressoImpressao::FormShow()
{
    // Once the window is painted.
    QTimer::singleShot(0, this, [this] { executar(); });
}

void TfrmProgressoImpressao::executar()
{
    if (m_executado)
        return;
    // Set before processEvents, because an event handled there could call executar again and start
    // the job twice.
    m_executado = true;
    QCoreApplication::processEvents();
    try {
        m_trabalho();
    } catch (...) {
        m_falha = std::current_exception();
    }
    Confirmar();
}
