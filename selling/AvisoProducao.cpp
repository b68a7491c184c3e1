/*
 * Keeps one label in step with the database: the constructor sets its fixed text, starts the
 * repeating timer and makes the first look, and later looks go through the same atualizar().
 */
#include "AvisoProducao.h"

#include "PedidoProducao.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Sql.h>

TAvisoProducao::TAvisoProducao(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lbAvisoProducao"));
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QLabel { background: #c62828; color: white; font-weight: bold; padding: 4px; }"));
    setText(MensagemPedidosSemImpressao());
    hide();
    m_timer.setInterval(15000);
    connect(&m_timer, &QTimer::timeout, this, [this] { atualizar(); });
    m_timer.start();
    atualizar();
}

void TAvisoProducao::atualizar()
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(nullptr);
    // A failed statement would spoil the transaction of whoever holds one open.
    if (c && c->emTransacao())
        return;
    // Starting from false, a missing or closed connection hides the line as a failed query does,
    // while the return above leaves it as it was.
    bool semImpressao = false;
    try {
        semImpressao = c && c->conectado() && PedidosProducaoSemImpressao(*c, Projeto.iEmp);
        m_erroRegistrado = false;
    } catch (const std::exception& e) {
        // At one look every 15 s, an hour of failures would otherwise write 240 entries.
        if (!m_erroRegistrado)
            plat::RegistrarErro(QStringLiteral("Aviso de pedidos sem impressão"), QString::fromUtf8(e.what()));
        m_erroRegistrado = true;
    }
    setVisible(semImpressao);
}
