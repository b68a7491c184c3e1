/*
 * Helpers for sales lists: some build filter radio buttons or read and paint grid rows, the others
 * gate a cancellation. The gate goes from the state of the row to the right for the sale type,
 * then the supervisor's password and last the justification, and an earlier refusal keeps the
 * later dialogs from opening.
 */
#include "ApoioListasFiscais.h"

#include <ConsultaVendasFiscais.h>

#include <frmMemo.h>
#include <frmMenu.h>

#include <Mensagens.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStandardItem>
#include <QTableView>

// opcoes must hold at least one text, because button 0 gets checked at the end.
QButtonGroup* GrupoDeOpcoes(QWidget* pai, QGroupBox* caixa, const QStringList& opcoes, int colunas)
{
    auto* g = new QButtonGroup(pai);
    auto* l = new QGridLayout(caixa);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes[i], caixa);
        g->addButton(r, i);
        // Filled row by row: with 3 columns, option 4 lands in row 1, column 1.
        l->addWidget(r, i / colunas, i % colunas);
    }
    g->button(0)->setChecked(true);
    return g;
}

int LinhaDaGrade(const QTableView* grade, int linhas)
{
    const QModelIndex i = grade->currentIndex();
    if (linhas <= 0)
        return -1;
    // A current row beyond linhas counts as none: row 7 with linhas 5 gives 0.
    return i.isValid() && i.row() < linhas ? i.row() : 0;
}

void PintarCancelada(const QList<QStandardItem*>& linha)
{
    for (QStandardItem* i : linha)
        i->setBackground(kCorCancelada);
}

QString TextoValor(const plat::Decimal& valor)
{
    return QStringLiteral("R$ ") + valor.arredondado(2).paraTextoBrasil(2, true);
}

bool AutorizarCancelamento(const QString& tipo_venda, int& usuario, QString& justificativa)
{
    const QString permissao = PermissaoCancelamento(tipo_venda);
    if (permissao.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem permissão para cancelar esse tipo de venda!"),
                              plat::Icone::Aviso);
        return false;
    }
    if (!TfrmMenu::ConfirmacaoSenha(permissao, usuario))
        return false;
    justificativa = SolicitarJustificativa(QStringLiteral("Justificativa para cancelamento de Venda"),
                                           QStringLiteral("Cancelamento de venda"), QStringLiteral("Cancelamento de venda"));
    return true;
}

bool ConferirCancelamento(const TRecusasCancelamento& textos, bool cancelada, int situacao_caixa, const QString& tipo_venda,
                          int& usuario, QString& justificativa)
{
    // An already cancelled sale is reported before its register is looked at. Empty means no
    // refusal, so both texts must be filled in: cancelada false with situacao_caixa 3 gives
    // caixaFechado, with 4 it goes on to the authorisation.
    const QString recusa = cancelada ? textos.jaCancelada : situacao_caixa != 4 ? textos.caixaFechado : QString();
    if (!recusa.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), recusa, plat::Icone::Informacao);
        return false;
    }
    return AutorizarCancelamento(tipo_venda, usuario, justificativa);
}
