/*
 * Builds the summary screen in its constructor: the figures are computed first, then copied as
 * text into labels. The four sale types share one index, which links nomes, the label arrays and
 * the arrays of resumo. Two groups side by side hold the figures per type, and the line below them
 * adds the two balances up to the total. The labels are not tied to resumo, so changing it later
 * does not change the screen.
 */
#include "_frmResumoCasa.h"

#include "Projeto.h"

#include <Relogio.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

T_frmResumoCasa::T_frmResumoCasa(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("_frmResumoCasa"));
    setWindowTitle(QStringLiteral("Resumo da Casa"));
    resumo = relatorios::CalcularResumoCasa(Projeto.iEmp, plat::Hoje());
    // The order must be the one used in the arrays of resumo: index 1, for example, puts
    // "Delivery" beside quantidade[1], finalizado[1] and atendimento[1].
    const QString nomes[4] = {QStringLiteral("Mesa"), QStringLiteral("Delivery"), QStringLiteral("Balcão"),
                              QStringLiteral("Comandas")};
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* gbFinalizados = new QGroupBox(QStringLiteral("FINALIZADOS"));
    auto* ff = new QFormLayout(gbFinalizados);
    auto* gbAtendimento = new QGroupBox(QStringLiteral("EM ATENDIMENTO"));
    auto* fa = new QFormLayout(gbAtendimento);
    // Makes a right-aligned value label with an object name, such as "lbQuantidade0", by which it
    // can be found. It has no parent until a layout takes it in.
    const auto rotulo = [](const QString& nome, const QString& texto) {
        auto* l = new QLabel(texto);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // A loop of its own, because rows appear in the order they are added: all four quantities come
    // above the four totals.
    for (int i = 0; i < 4; ++i) {
        lbQuantidade[i] = rotulo(QStringLiteral("lbQuantidade%1").arg(i), QString::number(resumo.quantidade[i]));
        ff->addRow(QStringLiteral("Quantidade ") + nomes[i], lbQuantidade[i]);
    }
    for (int i = 0; i < 4; ++i) {
        lbValorTotal[i] = rotulo(QStringLiteral("lbValorTotal%1").arg(i), relatorios::TextoMoeda(resumo.finalizado[i]));
        ff->addRow(QStringLiteral("Valor Total ") + nomes[i], lbValorTotal[i]);
        lbAtendimento[i] = rotulo(QStringLiteral("lbAtendimento%1").arg(i), relatorios::TextoMoeda(resumo.atendimento[i]));
        fa->addRow(nomes[i], lbAtendimento[i]);
    }
    auto* h = new QHBoxLayout;
    h->addWidget(gbFinalizados);
    h->addWidget(gbAtendimento);
    // Adding h to v, the layout of pnPrincipal, also gives both groups their parent widget, which
    // then owns them.
    v->addLayout(h);
    auto* saldo = new QHBoxLayout;
    lbSaldoFinalizados = rotulo(QStringLiteral("lbSaldoFinalizados"), relatorios::TextoMoeda(resumo.saldoFinalizados()));
    lbSaldoAtendimento = rotulo(QStringLiteral("lbSaldoAtendimento"), relatorios::TextoMoeda(resumo.saldoAtendimento()));
    lbTotal = rotulo(QStringLiteral("lbTotal"), relatorios::TextoMoeda(resumo.total()));
    saldo->addWidget(new QLabel(QStringLiteral("SALDO FINALIZADOS")));
    saldo->addWidget(lbSaldoFinalizados);
    saldo->addWidget(new QLabel(QStringLiteral("+")));
    saldo->addWidget(new QLabel(QStringLiteral("SALDO ATENDIMENTO")));
    saldo->addWidget(lbSaldoAtendimento);
    saldo->addWidget(new QLabel(QStringLiteral("=")));
    saldo->addWidget(new QLabel(QStringLiteral("TOTAL")));
    saldo->addWidget(lbTotal);
    v->addLayout(saldo);
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    DefinirTamanho(760, 330);
}
