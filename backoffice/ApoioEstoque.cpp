/*
 * Gives the stock screens a message box that returns the focus to a field, and a combo filled from
 * setor_estoque for the current company.
 */
#include "ApoioEstoque.h"

#include "Projeto.h"

#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QWidget>

namespace estoque {

void Alertar(const QString& texto, QWidget* campo)
{
    plat::MostrarMensagem(QStringLiteral("ALERTA"), texto, plat::Icone::Pergunta);
    // A null campo just leaves the focus alone.
    if (campo)
        campo->setFocus();
}

void PreencherSetoresAtivos(QComboBox* combo)
{
    // Emptied first, so that filling again does not double the sectors.
    combo->clear();
    plat::Consulta q;
    q.definirSQL(QStringLiteral("SELECT id_setor, descricao from setor_estoque where id_empresa=:id_empresa and "
                                "id_situacao=4 order by id_setor"));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    for (; !q.fim(); q.proximo())
        combo->addItem(q.texto(QStringLiteral("descricao")), plat::VariantInteiro(q.valor(QStringLiteral("id_setor"))));
}

}  // namespace estoque
